// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for a file manager: a small window that, pressed with the mouse, drags one file
// as a file manager does (a local URL, offering copy, move and link). It prints "trascina" when
// the drag begins, "offre ACTION" each time the window under the pointer answers with another
// action, and at the end what the drop target answered. ACTION is "copia", "collegamento",
// "spostamento" or "rifiutato".
//   drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

const char *named(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copia";
    case Qt::LinkAction:
        return "collegamento";
    case Qt::MoveAction:
        return "spostamento";
    default:
        return "rifiutato";
    }
}

class DragSource : public QWidget
{
public:
    explicit DragSource(const QString &file)
        : m_file(file)
    {
        setWindowTitle(QStringLiteral("sorgente del trascinamento"));
        setFixedSize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(m_file) });
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            std::printf("offre %s\n", named(action));
            std::fflush(stdout);
        });
        std::printf("trascina\n");
        std::fflush(stdout);
        const Qt::DropAction done
            = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        std::printf("%s\n", named(done));
        std::fflush(stdout);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(1100, 40);
    source.show();
    return app.exec();
}
