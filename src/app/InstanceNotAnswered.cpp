/*
 * Reports a running instance that does not answer, first on standard error and then in a modal
 * box.
 */
#include "app/InstanceNotAnswered.h"

#include "text/Loc.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

void tellInstanceNotAnswered(const QString& reason)
{
    // Written before the box opens, because exec() blocks until the user closes it; the reason
    // appears here alone.
    std::fprintf(stderr, "vornelo: Vornelo is already running but does not answer: %s\n",
                 reason.toUtf8().constData());
    const Loc& loc = Loc::shared();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vornelo"),
                    loc.t(QStringLiteral("instance.notAnswered")));
    box.setTextFormat(Qt::PlainText);
    box.addButton(loc.t(QStringLiteral("common.close")), QMessageBox::AcceptRole);
    box.exec();
}
