// The core headers and the widgets most windows read (cmake/precompiled.cmake).
#pragma once

#include "precompiled_core.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
