#include "platform/sim/world.h"
#include "store/store.h"

#include <QApplication>
