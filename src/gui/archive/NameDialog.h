#pragma once

// The common form of the new-folder and rename dialogs: one name field under its label and
// the OK and cancel buttons. Characters a name must not hold are refused as they are typed,
// and checked again on OK because a pasted name is not filtered while it is entered.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arkelo {

class TNameDialog : public QDialog {
    Q_OBJECT
public:
    // The names the new name must not take.
    void addTakenName(const QString &name) { ListBox1 << name; }
    const QStringList &takenNames() const { return ListBox1; }

    QString name() const;
    void setName(const QString &name);

    // "文件名不能包含下列任何字符：" and the nine characters.
    static QString forbiddenCharsMessage();
    // The refusal of an empty name, "." or "..", or one with control characters, asking for
    // `what` ("新文件名", "新文件夹名") again.
    static QString UnusableNameMessage(const QString &what);

    QLineEdit *LEditName;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    TNameDialog(const QString &caption, const QString &label, QWidget *parent);

    // Checks the name and closes with OK when it may be used.
    virtual void BtnOkClick() = 0;
    // Refuses with a message: the field takes the focus with its text selected.
    void refuse(const QString &message);
    // False (after the message) when the whole name holds a forbidden character.
    bool checkCharacters();

    bool eventFilter(QObject *watched, QEvent *event) override;

    QStringList ListBox1;

private:
    QLabel *m_label;
};

} // namespace arkelo
