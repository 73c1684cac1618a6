// The camera settings panel: the slots of the "Options" page.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::automaticGainControl()
{
}

void MainWindow::automaticWhiteBalance()
{
}

void MainWindow::horizontalMirror()
{
}

void MainWindow::verticalFlip()
{
}

void MainWindow::blackAndWhiteMode()
{
}

void MainWindow::negativeMode()
{
}

void MainWindow::testMode()
{
}

void MainWindow::colorTracking()
{
}

void MainWindow::brightnessApply()
{
}

void MainWindow::brightnessReset()
{
}

void MainWindow::contrastApply()
{
}

void MainWindow::contrastReset()
{
}

void MainWindow::panDialEnable()
{
}

void MainWindow::panDialApply()
{
}

void MainWindow::panDialReset()
{
}

void MainWindow::tiltDialEnable()
{
}

void MainWindow::tiltDialApply()
{
}

void MainWindow::tiltDialReset()
{
}

void MainWindow::setTrackingParametersApply()
{
}

void MainWindow::setTrackingParametersReset()
{
}

void MainWindow::getTrackingParameters()
{
}

void MainWindow::setTrackingWindowApply()
{
}

void MainWindow::setTrackingWindowReset()
{
}

void MainWindow::getTrackingWindow()
{
}

void MainWindow::monitorOff()
{
}

void MainWindow::monitorOn()
{
}

void MainWindow::monitorFreeze()
{
}

void MainWindow::monitorSignal()
{
}

void MainWindow::automaticPan()
{
}

void MainWindow::automaticPanReversed()
{
}

void MainWindow::automaticPanApply()
{
}

void MainWindow::automaticPanReset()
{
}

void MainWindow::automaticTilt()
{
}

void MainWindow::automaticTiltReversed()
{
}

void MainWindow::automaticTiltApply()
{
}

void MainWindow::automaticTiltReset()
{
}

void MainWindow::panPinOutput()
{
}

void MainWindow::panPinLow()
{
}

void MainWindow::panPinHigh()
{
}

void MainWindow::tiltPinOutput()
{
}

void MainWindow::tiltPinLow()
{
}

void MainWindow::tiltPinHigh()
{
}

void MainWindow::LEDPower()
{
}

void MainWindow::LEDFrequencyApply()
{
}

void MainWindow::LEDFrequencyReset()
{
}

void MainWindow::invertedFilter()
{
}

void MainWindow::noiseFilterApply()
{
}

void MainWindow::noiseFilterReset()
{
}

void MainWindow::pollMode()
{
}

void MainWindow::switchingMode()
{
}

void MainWindow::lineMode()
{
}

void MainWindow::histogramTracking()
{
}

void MainWindow::registerRead()
{
}

void MainWindow::registerWrite()
{
}
