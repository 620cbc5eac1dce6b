#include "store/store.h"

#include <QWidget>
