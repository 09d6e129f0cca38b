// The menu commands of the main window by their ids, and which of them are enabled.
#pragma once

#include <array>
#include <cstddef>

namespace quillon {

enum class Command : int {
    QueuesAdd = 32771,
    QueuesDelete = 32772,
    QueuesEdit = 32773,
    QueuesSave = 32786,
    Exit = 32787,
    TicketsAdd = 32783,
    TicketsDelete = 32776,
    TicketsSave = 32784,
    TicketsLoad = 32794,
    TicketsClone = 32796,
    TicketsSetDefault = 32785,
    SendWithTicket = 32788,
    SendWithoutTicket = 32793,
    Options = 32795,
    MainHelp = 32797,
    TicketsHelp = 32790,
    About = 32778,
    JobHistory = 32850,
    HotFolders = 32851,
};

inline constexpr std::array kAllCommands = {
    Command::QueuesAdd,
    Command::QueuesDelete,
    Command::QueuesEdit,
    Command::QueuesSave,
    Command::Exit,
    Command::TicketsAdd,
    Command::TicketsDelete,
    Command::TicketsSave,
    Command::TicketsLoad,
    Command::TicketsClone,
    Command::TicketsSetDefault,
    Command::SendWithTicket,
    Command::SendWithoutTicket,
    Command::Options,
    Command::MainHelp,
    Command::TicketsHelp,
    Command::About,
    Command::JobHistory,
    Command::HotFolders,
};

// One flag per command; every command starts enabled.
class CommandStates {
public:
    CommandStates() { flags_.fill(true); }
    bool Enabled(Command c) const { return flags_[Index(c)]; }
    void Set(Command c, bool enabled) { flags_[Index(c)] = enabled; }
    bool operator==(const CommandStates&) const = default;

private:
    static std::size_t Index(Command c) {
        for (std::size_t i = 0; i < kAllCommands.size(); ++i)
            if (kAllCommands[i] == c) return i;
        return 0;
    }
    std::array<bool, kAllCommands.size()> flags_{};
};

}  // namespace quillon
