#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class QMenu;

// Lets a popped-up menu act only on what the user does while it is on the screen.
//
// Qt hands a menu the keyboard and the mouse the moment it shows it, but the menu is on the
// screen only once the display system has exposed its window. Two kinds of input reach a
// menu that the user never meant for it:
// - Input from before it was on the screen. While the program is busy as the menu comes up
//   (its first opening, say), the user's press on the icon, a drag and the release wait in the
//   queue, and the menu would choose the item where the button went up.
// - The repeats of a key that was already down when the menu opened (a Return that closed a
//   dialog and whose release got lost): the first repeat marks the first item, the next one
//   chooses it.
// So until its window is exposed the menu gets no key and no button or move of the mouse, and
// afterwards a repeated key counts only when it was pressed anew while the menu was shown.
// A repeat is known by its flag, or, since a busy program can miss what makes the flag, by
// the display system's own mark: a repeat's press carries the time of the release before it.
// (A release chooses an item only after a press or a drag inside the menu, as QMenu has it.)
class TShownMenuGuard : public QObject
{
    Q_OBJECT

public:
    // Watches every opening of menu from now on; the guard belongs to the menu, and a second
    // call for the same menu changes nothing.
    static void Protect(QMenu& menu);

    // Whether the menu's window has been exposed since its latest opening.
    bool Exposed() const { return FExposed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TShownMenuGuard(QMenu& menu);
    bool TakeInput(QEvent& event);

    QMenu& FMenu;
    bool FExposed = false;
    struct TRelease
    {
        ulong Time = 0;
        bool WasPressed = false; // the key had been pressed anew while the menu was shown
    };

    // The keys pressed (not repeated) since the menu was exposed, by scan code.
    QSet<quint32> FPressedKeys;
    // The latest release of each key, by scan code.
    QHash<quint32, TRelease> FReleases;
};
