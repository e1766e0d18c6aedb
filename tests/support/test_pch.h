#pragma once

#include "../../cmake/pch.h"
#include "QtPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
