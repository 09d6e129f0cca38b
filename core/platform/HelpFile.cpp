/*
 * Turns the outcome of reading a help file into the sentence saying why it cannot be shown: empty
 * when it was read, a not-found sentence when missing, otherwise CannotReadMessage's text.
 */
#include "core/platform/HelpFile.h"

#include "core/platform/FileRead.h"

namespace quillon {

std::string HelpFileProblem(const std::filesystem::path& file) {
    const FileRead read = ReadWholeFile(file);
    switch (read.state) {
        case FileReadState::Read:
            return {};
        case FileReadState::Missing:
            return "The help file " + file.string() + " cannot be found.";
        case FileReadState::Unreadable:
            return CannotReadMessage("The help file", file, read.reason);
    }
    return {};
}

}  // namespace quillon
