#pragma once

#include "platform/qt/accessibility.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_form.h"
#include "platform/qt/qt_string.h"
#include "platform/timer.h"
#include "shell/main_window.h"
#include "shell/tarvelo_description.h"

#include <QAbstractButton>
#include <QTest>

// The real window with its real module, not yet loaded or shown; what screen
// readers are told of it installed first, as start-up does.
struct TarveloWindow
{
    bool accessible = (platform::qt::InstallAccessibility(platform::qt::ToQString(
                           shell::TarveloDescription().accessibleDescription)),
                       true);
    platform::qt::QtForm form{shell::TarveloDescription()};
    shell::Tarvelo module{form};

    TarveloWindow() { form.Bind(&module); }

    // Loads and shows the window, as start-up does, and waits until it is active.
    bool Open()
    {
        if (!form.Load())
            return false;
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }

    platform::qt::PictureBox &picture()
    {
        return *static_cast<platform::qt::PictureBox *>(form.Widget("Picture1", 0));
    }
    QAbstractButton *button(std::int16_t index)
    {
        return static_cast<QAbstractButton *>(form.Widget("Command1", index));
    }
    platform::Timer &timer() { return form.Item<platform::Timer>("Timer1", 0); }
    std::optional<int> step() const { return module.Rings().StepIndex(); }
};
