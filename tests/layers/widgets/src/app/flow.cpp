// A flow that reaches for a widget: the check refuses it.
#include <QLabel>
#include <QString>
