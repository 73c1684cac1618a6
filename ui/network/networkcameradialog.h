#pragma once
// NetworkCameraDialog: File > Connect to Network Camera... asks for the address of a camera behind
// a serial-to-network server: the protocol (RFC 2217, or raw TCP), the host and the port, or one
// of the addresses used last. OK is offered only for a well-formed address; the result is its URL.

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class NetworkCameraDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NetworkCameraDialog(const QStringList &recent, QWidget *parent = nullptr);

    QString url() const; // empty while the fields do not make an address

private:
    void recentChosen(int index);
    void check();

    QComboBox *recentBox;
    QComboBox *protocolBox;
    QLineEdit *hostEdit;
    QSpinBox *portBox;
    QLabel *problem;
    QLabel *hint;
    QDialogButtonBox *buttons;
};
