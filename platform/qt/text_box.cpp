#include "platform/qt/text_box.h"

#include "platform/qt/qt_string.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointF>
#include <QRectF>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidget>

namespace platform::qt {

TextBox::TextBox(const std::string &text, QWidget *parent) : QPlainTextEdit(parent), text_(text)
{
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    // Tab walks on to the next control rather than into the text.
    setTabChangesFocus(true);
}

// A move by word goes on past a line's end, and past a bare line break: a
// screen reader reads the text a move went over, and says nothing of a line
// break alone. So Ctrl+Right from a line's last word lands on the next line,
// and from a line's end after the next line's first word, as in GTK's text
// views and in browsers; Ctrl+Left likewise back.
void TextBox::keyPressEvent(QKeyEvent *event)
{
    const bool select = event->matches(QKeySequence::SelectNextWord) ||
                        event->matches(QKeySequence::SelectPreviousWord);
    const bool right = event->matches(QKeySequence::MoveToNextWord) ||
                       event->matches(QKeySequence::SelectNextWord);
    if (!right && !select && !event->matches(QKeySequence::MoveToPreviousWord))
        return QPlainTextEdit::keyPressEvent(event);
    const QTextCursor::MoveOperation step = right ? QTextCursor::WordRight : QTextCursor::WordLeft;
    const QTextCursor::MoveMode mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor cursor = textCursor();
    QTextCursor passed = cursor;
    passed.clearSelection();
    while (cursor.movePosition(step, mode)) {
        passed.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        const bool atLineEnd = cursor.atBlockEnd() && !cursor.atEnd();
        if (!atLineEnd && !passed.selectedText().trimmed().isEmpty())
            break;
    }
    // One move, so that a reader hears of one; in view, as Qt's own.
    setTextCursor(cursor);
}

QRectF TextBox::BlockRect(const QTextBlock &block) const
{
    // Paragraphs lie one below another from the first one shown.
    QTextBlock walk = firstVisibleBlock();
    QPointF top = contentOffset();
    while (walk.isValid() && walk.blockNumber() < block.blockNumber()) {
        top.ry() += blockBoundingRect(walk).height();
        walk = walk.next();
    }
    while (walk.isValid() && walk.blockNumber() > block.blockNumber()) {
        walk = walk.previous();
        top.ry() -= blockBoundingRect(walk).height();
    }
    return blockBoundingRect(block).translated(top);
}

} // namespace platform::qt
