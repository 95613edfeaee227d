/*
 * Reports a flow's progress by signal and reads the current status back from the application, so a
 * new text can keep its colour.
 */
#include "app/flow_service.h"

#include "app/dj_vantorel.h"

namespace djv {

FlowService::FlowService(DJVantorel& app) : QObject(&app), app_(app), platform_(app.platform()) {}

void FlowService::set_status(const QString& text, const QString& colour) { emit status_changed(text, colour); }

void FlowService::set_status_text(const QString& text) { set_status(text, status().second); }

std::pair<QString, QString> FlowService::status() const { return app_.status(); }

}  // namespace djv
