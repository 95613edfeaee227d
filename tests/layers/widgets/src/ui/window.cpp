// The window may hold widgets.
#include <QLabel>
#include <QtWidgets/QWidget>
