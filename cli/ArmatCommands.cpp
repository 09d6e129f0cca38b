#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace quillon::cli {

void AddArmatCommands(CLI::App&, CliContext&) {}

}  // namespace quillon::cli
