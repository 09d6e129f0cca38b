#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace quillon::cli {

void AddDataCommands(CLI::App&, CliContext&) {}

}  // namespace quillon::cli
