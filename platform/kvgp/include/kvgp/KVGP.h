/* The host's whole plug-in interface. */
#ifndef KVGP_H
#define KVGP_H

#include "kvgp/KVGP_Types.h"
#include "kvgp/KVGP_ShellSuites.h"
#include "kvgp/KVGP_ProjectSuites.h"
#include "kvgp/KVGP_CompSuites.h"
#include "kvgp/KVGP_StreamSuites.h"

#endif /* KVGP_H */
