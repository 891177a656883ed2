// English wording for the texts shown before their translations exist.
#include "localized_text.h"

// A macro, so that the entries below share one wording and a change reaches them all.
#define TEXT_ABORT_NO_SCANNER                                                                   \
    "Scanning is aborted due to scanner either not powered on or not connected to the PC properly." \
    "\n\nPlease check the hardware and try again."

// An entry left out here would be zero-initialised, not fall back to English.
const LocalizedText TextAbortNoScanner = {{
    TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER,
    TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER,
    TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER, TEXT_ABORT_NO_SCANNER,
}};
