#pragma once
// The texts of the two help windows, kept apart from the window code so the
// wording can be edited (and checked against the button labels) on its own.

#include <QString>

namespace djv {

// The whole user guide: plain text, "•" starts a bullet line, paragraphs are
// separated by an empty line, ends with a line break.
QString user_guide_text();

// The step-by-step guide for the TuneMyMusic file-export route.
QString tunemymusic_guide_text();

// The label of the button under the TuneMyMusic guide.
QString tunemymusic_button_label();

}  // namespace djv
