// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question at start-up about saves that were cut off part of the way (in-place writes, see
// base/interrupted_writes.h): of the catalogue, a CSV saved over a shared file, any file.

class QWidget;

namespace vintrel {

// Offers to undo the interrupted writes of every file of the user's, one question for each
// file, naming it and its copy; Yes puts the content from before the first write back. A
// backup folder that cannot be trusted is pointed out instead, and nothing is read from it.
void OfferToUndoInterruptedWrites(QWidget* parent);

}  // namespace vintrel
