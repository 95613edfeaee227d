#pragma once
// What the window shows of the working tracklist, as the application works
// it out: the table's rows and the inspector's texts. The window only puts
// them on screen.

#include "outputs/core/tracklist_view.h"

#include <QString>

#include <array>
#include <vector>

namespace djv {

// One row of the table, as the last redraw built it.
struct TracklistRow {
    QString id;
    std::array<QString, kTreeColumnCount> values;
    QString tag;
};

// One line of the inspector's alternatives: its text, and the tooltip that
// tells apart two lines that read the same.
struct AlternativeLine {
    QString text;
    QString tooltip;
};

// The inspector for the selected entry (or for none).
struct InspectorContent {
    QString request;
    QString title, title_colour;
    QString artist, artist_colour;
    QString meta;
    // Careful matching's confidence and reasons; no line at all when empty.
    QString reasons, reasons_colour;
    std::vector<AlternativeLine> alternatives;
};

}  // namespace djv
