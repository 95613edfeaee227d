#pragma once
// What the application asks of the window it runs in: what the DJ typed and
// selected, and a busy stretch while work runs elsewhere. What it tells the
// window goes the other way, through DJVantorel's signals. The main window
// (ui/main_window.h) is the one real view.

#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace djv {

class WorkspaceView {
public:
    virtual ~WorkspaceView() = default;

    // The request box and the do-not-play box, exactly as typed or pasted
    // (no-break spaces and line separators kept), lines joined by "\n".
    virtual std::string request_text() const = 0;
    virtual void clear_request_text() = 0;
    virtual std::string dnp_text() const = 0;
    // The online source picked for "Search Online"; empty when none.
    virtual QString chosen_source() const = 0;

    // Table rows currently selected, in table order.
    virtual std::vector<int> selected_rows() const = 0;
    // `alone`: the row is selected alone, else it joins the selection.
    // `scroll`: the focus row moves there too and it is scrolled into view.
    virtual void select_row(int row, bool alone, bool scroll) = 0;
    virtual void select_all_rows() = 0;
    // Adds the row `step` away from the focus row to the selection and moves
    // the focus there; false when there is no focus row.
    virtual bool grow_selection(int step) = 0;
    // The line chosen among the alternatives, -1 when none is.
    virtual int chosen_alternative() const = 0;

    // The busy stretches of DJVantorel (see there). Each gives true when the
    // DJ asked to close the window meanwhile; the view then closes itself
    // once the command has returned.
    virtual bool run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                                    const std::function<void()>& on_close, const std::function<bool()>& may_close) = 0;
    virtual bool run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop,
                                 const std::function<void()>& tick, const std::function<bool()>& may_close) = 0;
    virtual bool while_busy(const std::function<void()>& work, const std::function<void()>& on_close) = 0;
};

}  // namespace djv
