#include "support/resident_memory.h"
#include "support/ring_model.h"
#include "support/tarvelo_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

// One simulated day of ticks through the real tick handler on the real Qt
// surface: the picture stays exact and the memory stays flat.

namespace {

constexpr int TicksPerHour = 2 * 60 * 60;
constexpr int TicksPerDay = 24 * TicksPerHour;

} // namespace

class tst_Soak : public QObject
{
    Q_OBJECT

private slots:
    void oneDayOfTicks();
};

void tst_Soak::oneDayOfTicks()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::array<QImage, 8> canonical = CanonicalPictures();
    TarveloWindow window;
    QVERIFY(window.Open());
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    QVERIFY(window.timer().Enabled());
    auto *timer = window.form.findChild<QTimer *>();
    QVERIFY(timer);
    // A day of real time is too long to wait: the test raises every tick itself
    // and keeps the clock from adding its own.
    timer->stop();

    QElapsedTimer clock;
    clock.start();
    long afterFirstHour = 0;
    for (int tick = 1; tick <= TicksPerDay; ++tick) {
        // The timer's own signal, so the tick takes the program's whole path.
        QMetaObject::invokeMethod(timer, "timeout");
        const int step = tick % 8;
        const int cycle = tick / 8;
        // Every cycle checks one step, in turn, and always the end of the cycle.
        if (step == cycle % 8 || step == 0) {
            if (window.step() != std::optional<int>(step) ||
                window.picture().persistentImage() != canonical[std::size_t(step)])
                QFAIL(qPrintable(
                    QStringLiteral("tick %1: not the picture of step %2").arg(tick).arg(step)));
        }
        if (step == 0)
            QCoreApplication::processEvents(); // lets the repaints happen as they would
        if (tick == TicksPerHour)
            afterFirstHour = ResidentKilobytes();
    }
    const long atEnd = ResidentKilobytes();
    qInfo("%d ticks in %lld ms; resident %ld kB after the first hour, %ld kB at the end",
          TicksPerDay, clock.elapsed(), afterFirstHour, atEnd);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine on purpose; its leak
    // checker speaks for this build instead.
#else
    QVERIFY2(atEnd - afterFirstHour < 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(atEnd - afterFirstHour)));
#endif
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
