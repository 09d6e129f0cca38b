// The texts a submission shows, as the user sees them.
#pragma once

namespace quillon::submit_text {

inline constexpr char kQueueListEmpty[] =
    "The Queue list is empty ! Do you want to add a queue now ?";
inline constexpr char kLibraryNotLoadedCaption[] = "Error ! A required library can not be loaded !";
inline constexpr char kSniffSymbol[] = "Sniff";
inline constexpr char kEntryPointMissing[] = "Entry point cannot be found in library ";
inline constexpr char kNoTicketSelected[] =
    "No ticket is selected for the current queue ! Please select a ticket before printing.";
inline constexpr char kTicketListEmpty[] =
    "The Ticket list is empty. Do you want to add a new ticket now ?";
inline constexpr char kConnectFailed[] = "An error has occured while attempting connection !";
inline constexpr char kCommunicationError[] = "Communication error ! Code : ";
inline constexpr char kUnableToOpenFile[] = "Error ! Unable to open the file : ";
inline constexpr char kProcessingFile[] = "Processing file : ";
inline constexpr char kFilesNotProcessed[] = "Files not processed : ";
inline constexpr char kFilesNotProcessedCaption[] = "Files not processed";
// Why a file is in the "Files not processed" list.
inline constexpr char kCannotBeOpened[] = "Cannot be opened: ";
inline constexpr char kNotOfEmulation[] = "Not a file of the ticket's emulation";
// The status line after a send that sent nothing.
inline constexpr char kNothingSent[] = "Nothing was sent";
// A file of 0 bytes, refused like one that cannot be opened.
inline constexpr char kFileEmpty[] = "The file is empty: there is nothing to print.";
// Sending with a ticket while the queue's model could not be attached.
inline constexpr char kNoModelForTicket[] =
    "No printer model is attached to this queue, so its files cannot be sent with a ticket. "
    "Check that the queue's model and version have a model description.";

}  // namespace quillon::submit_text
