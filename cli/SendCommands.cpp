#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace quillon::cli {

void AddSendCommand(CLI::App&, CliContext&) {}

}  // namespace quillon::cli
