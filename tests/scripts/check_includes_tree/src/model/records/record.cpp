#include "model/records/record.h"
