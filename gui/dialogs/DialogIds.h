// The numeric ids of the dialogs' controls. Each widget carries its id as its object name.
#pragma once

namespace quillon::ids {

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 57670;

// Queue dialog
inline constexpr int kQueueName = 1009;
inline constexpr int kQueueDescription = 1036;
inline constexpr int kQueueModel = 1021;
inline constexpr int kQueueVersion = 1022;
inline constexpr int kTypeRaw = 1011;
inline constexpr int kTypeIpp = 1012;
inline constexpr int kTypeLpr = 1013;
inline constexpr int kTypeFolder = 1014;
inline constexpr int kTypeBase = 1010;  // a radio button's type is its id minus this
inline constexpr int kIpAddress = 1010;
inline constexpr int kIpAddressLabel = 1017;
inline constexpr int kPort = 1018;
inline constexpr int kPortLabel = 1024;
inline constexpr int kQueueOrFolder = 1019;
inline constexpr int kQueueOrFolderLabel = 1020;
inline constexpr int kBrowse = 1046;

// Ticket description dialog
inline constexpr int kTicketName = 1038;
inline constexpr int kTicketDescription = 1036;

// Progress window
inline constexpr int kTotalLabel = 1055;
inline constexpr int kFilesBar = 1052;
inline constexpr int kProcessingLabel = 1053;
inline constexpr int kBlocksBar = 1054;
inline constexpr int kAbort = 1048;

// "Files not processed" window
inline constexpr int kNotProcessedList = 1057;
inline constexpr int kDontShowAgain = 1058;

// Settings dialog and About box
inline constexpr int kDisplayNotProcessed = 1059;
inline constexpr int kCopyright = 1061;
inline constexpr int kAboutBitmap = 152;

}  // namespace quillon::ids
