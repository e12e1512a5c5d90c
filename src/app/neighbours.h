#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/screens.h"
#include "engine/native/instant_spaces.h"
#include "menu/onboarding.h"
#include "menu/updater.h"

// The process-wide services of features built elsewhere that start-up and
// the settings observer call.
