#include "app/frm_clear.h"
#include "platform/qt/qt_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendo"));
    quendo::installItalianTranslations(app);

    quendo::QtWindow window;
    quendo::Frm_clear logic(window);
    window.setCommandHandler(&logic);
    // The welcome message comes before the window is first shown.
    logic.Form_Load();
    window.showAtStoredPosition();
    return app.exec();
}
