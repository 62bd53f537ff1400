#pragma once
// What a screen reader finds on the reading table: one item per position (its number, its
// meaning in the spread, the card on it and its lie), the pile (its cards and the reading's
// mode) and the hint of the card under the pointer or the keyboard.

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

class MainWindow;

class TableAccessible : public QAccessibleWidget
{
public:
    TableAccessible(QWidget *surface, MainWindow *window);
    ~TableAccessible() override;

    // Makes the surface of window answer with this interface.
    static void Attach(QWidget *surface, MainWindow *window);
    // The keyboard moved to child (a position, or the pile after the last position).
    static void FocusChanged(QWidget *surface, int child);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The texts of each item, also for those who show them otherwise.
    QString ItemText(int index, QAccessible::Text kind) const;
    QAccessible::Role ItemRole(int index) const;
    QAccessible::State ItemState(int index) const;
    QRect ItemRect(int index) const;

private:
    int PositionCount() const;

    QPointer<MainWindow> m_window;
    mutable std::vector<QAccessible::Id> m_items;
};
