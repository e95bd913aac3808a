#pragma once
// The whole public surface of the project library.
#include "BE/Action.h"
#include "BE/Backend.h"
#include "BE/Component.h"
#include "BE/MasterClip.h"
#include "BE/Marker.h"
#include "BE/Media.h"
#include "BE/Project.h"
#include "BE/PropertySet.h"
#include "BE/Sequence.h"
#include "BE/Settings.h"
#include "BE/Types.h"
