#include "platform/qt/qt_form.h"

#include "platform/qt/animation_relay.h"
#include "platform/qt/event_boundary.h"
#include "platform/qt/form_timer.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_string.h"
#include "platform/qt/tab_order.h"
#include "platform/qt/window_frame.h"
#include "platform/runtime_error.h"

#include <QCoreApplication>

namespace platform::qt {

QtForm::QtForm(const WindowDescription &description)
{
    ApplyFrame(*this, description);
    if (description.animation)
        animation_ = std::make_unique<AnimationRelay>(ToQString(description.animation->running),
                                                      ToQString(description.animation->stopped));
    const RaiseEvent raise = [this](const auto &event) { Dispatch(event); };
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const ControlDescription &control : description.controls) {
        auto &elements = arrays_[control.array];
        if (elements.contains(control.index))
            throw RuntimeError::InvalidArgument(
                "the window describes " + ElementName(control.array, control.index) + " twice");
        QWidget *widget = elements.emplace(control.index, CreateControl(this, control, raise))
                              .first->second.widget;
        if (!widget)
            continue;
        if (control.tabIndex && widget->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(*control.tabIndex, widget);
        if (animation_ && control.tellsAnimation)
            animation_->AddTeller(widget);
        if (auto *picture = dynamic_cast<PictureBox *>(widget);
            animation_ && control.showsAnimation && picture)
            animation_->AddPicture(picture);
    }
    ApplyTabOrder(std::move(tabOrder));
    if (animation_)
        FollowAnimation(*description.animation);
}

QtForm::~QtForm() = default;

void QtForm::FollowAnimation(const AnimationDescription &animation)
{
    auto *timer =
        dynamic_cast<FormTimer *>(Find(animation.timerArray, animation.timerIndex).control);
    if (!timer)
        throw RuntimeError(RuntimeError::WrongControlKindCode,
                           "the animation's " +
                               ElementName(animation.timerArray, animation.timerIndex) +
                               " is not a timer");
    animation_->Follow(*timer);
}

Control &QtForm::Item(std::string_view array, std::int16_t index)
{
    return *Find(array, index).control;
}

QWidget *QtForm::Widget(std::string_view array, std::int16_t index)
{
    return Find(array, index).widget;
}

CreatedControl &QtForm::Find(std::string_view array, std::int16_t index)
{
    if (const auto elements = arrays_.find(array); elements != arrays_.end())
        if (const auto element = elements->second.find(index); element != elements->second.end())
            return element->second;
    throw RuntimeError(RuntimeError::NoSuchControlCode,
                       "there is no control " + ElementName(array, index));
}

bool QtForm::Load()
{
    if (!loaded_) {
        loaded_ = true;
        Dispatch([](FormModule &module) { module.Load(); });
    }
    return !failed_;
}

void QtForm::Dispatch(const std::function<void(FormModule &)> &event)
{
    if (failed_ || !module_)
        return;
    if (!RunHandler([&] { event(*module_); }))
        Fail();
}

void QtForm::Fail()
{
    failed_ = true;
    for (auto &[name, elements] : arrays_)
        for (auto &[index, element] : elements)
            if (auto *timer = dynamic_cast<Timer *>(element.control))
                timer->SetEnabled(false);
    QCoreApplication::exit(RuntimeErrorExitStatus);
}

} // namespace platform::qt
