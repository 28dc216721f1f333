#pragma once

// How the process meets the system's limits on files.

namespace arkelo {

// From here on a write past the file-size limit (ulimit -f) fails like a full disk, with an
// error the engines report and roll back, instead of a signal that ends the process
// mid-change without a word. Call first thing in main.
void TreatFileSizeLimitAsWriteError();

} // namespace arkelo
