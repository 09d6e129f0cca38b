#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace quillon::cli {

void AddRenderCommand(CLI::App&, CliContext&) {}

}  // namespace quillon::cli
