#include "networkcameradialog.h"

#include "portaddress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int defaultPort = 4000;
}

NetworkCameraDialog::NetworkCameraDialog(const QStringList &recent, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("networkCameraDialog"));
    setWindowTitle(tr("Connect to Network Camera"));

    recentBox = new QComboBox(this);
    recentBox->setObjectName(QStringLiteral("recentCameras"));
    recentBox->addItem(tr("New address"));
    recentBox->addItems(recent);
    protocolBox = new QComboBox(this);
    protocolBox->setObjectName(QStringLiteral("cameraProtocol"));
    protocolBox->addItem(tr("RFC 2217 (the line speed travels with the data)"), QStringLiteral("rfc2217"));
    protocolBox->addItem(tr("Raw TCP (the server fixes the line speed)"), QStringLiteral("socket"));
    hostEdit = new QLineEdit(this);
    hostEdit->setObjectName(QStringLiteral("cameraHost"));
    hostEdit->setPlaceholderText(tr("robot.local, 192.168.1.20 or [fe80::1]"));
    portBox = new QSpinBox(this);
    portBox->setObjectName(QStringLiteral("cameraPort"));
    portBox->setRange(1, 65535);
    portBox->setValue(defaultPort);
    problem = new QLabel(this);
    problem->setObjectName(QStringLiteral("addressProblem"));
    problem->setWordWrap(true);
    hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("protocolHint"));
    hint->setWordWrap(true);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Connect"));

    auto *form = new QFormLayout;
    if (!recent.isEmpty())
        form->addRow(tr("Used &last:"), recentBox);
    else
        recentBox->hide();
    form->addRow(tr("&Protocol:"), protocolBox);
    form->addRow(tr("&Host:"), hostEdit);
    form->addRow(tr("P&ort:"), portBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(problem);
    layout->addWidget(buttons);
    setMinimumWidth(440);

    connect(recentBox, &QComboBox::currentIndexChanged, this, &NetworkCameraDialog::recentChosen);
    connect(protocolBox, &QComboBox::currentIndexChanged, this, &NetworkCameraDialog::check);
    connect(hostEdit, &QLineEdit::textChanged, this, &NetworkCameraDialog::check);
    connect(portBox, &QSpinBox::valueChanged, this, &NetworkCameraDialog::check);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!recent.isEmpty())
        recentBox->setCurrentIndex(1); // the address used last
    check();
    hostEdit->setFocus();
}

QString NetworkCameraDialog::url() const
{
    QString host = hostEdit->text().trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address typed bare
    const QString candidate = protocolBox->currentData().toString() + QStringLiteral("://") + host + QLatin1Char(':')
        + QString::number(portBox->value());
    const std::optional<NetworkAddress> address = parseNetworkAddress(candidate);
    return address ? address->url() : QString();
}

void NetworkCameraDialog::recentChosen(int index)
{
    const std::optional<NetworkAddress> address = parseNetworkAddress(recentBox->itemText(index));
    if (index <= 0 || !address)
        return;
    protocolBox->setCurrentIndex(address->protocol == NetworkAddress::Protocol::Rfc2217 ? 0 : 1);
    hostEdit->setText(address->host);
    portBox->setValue(address->port);
}

void NetworkCameraDialog::check()
{
    const bool raw = protocolBox->currentIndex() == 1;
    hint->setText(raw ? tr("Over raw TCP the window cannot change the camera's line speed: it can only join a camera "
                           "that already runs at its connection speed, with the server's line set to it. Reset "
                           "joins it again instead of resetting it.")
                      : tr("The camera's server should listen on a trusted network or behind an SSH tunnel: "
                           "anyone who reaches it controls the camera."));
    // The port is a number from its box: only the host can be wrong.
    const QString host = hostEdit->text().trimmed();
    const QString address = url();
    const bool wrong = !host.isEmpty() && address.isEmpty();
    problem->setText(wrong ? tr("\"%1\" is not a host name or an address.").arg(host) : QString());
    problem->setVisible(wrong);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!address.isEmpty());
}
