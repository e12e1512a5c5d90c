// The test binaries' precompiled header: the common one plus the test frameworks.
#pragma once

#include "pch_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
