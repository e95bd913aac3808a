#pragma once
// The handle lookups that open the project suites' procedures: each declares
// the object behind a handle, or makes the procedure answer (and report)
// KVGP_Err_BAD_HANDLE for a null, stale or foreign one.
#include "model/StreamAccess.h"
#include "model/SuiteSupport.h"

/// Item* var of an item handle.
#define ITEM_OR_REFUSE(proc, h, var)                        \
  ::kvhost::model::Item* var = ::kvhost::model::ItemOf(h); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

/// Layer* var of a layer handle.
#define LAYER_OR_REFUSE(proc, h, var)                         \
  ::kvhost::model::Layer* var = ::kvhost::model::LayerOf(h); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

/// EffectInstance* var of an effect handle, with Layer* var##Layer, the layer that holds it.
#define EFFECT_OR_REFUSE(proc, h, var)                                                                  \
  ::kvhost::model::Layer* var##Layer = nullptr;                                                         \
  ::kvhost::model::EffectInstance* var = ::kvhost::model::LiveHandles().ResolveEffect(h, &var##Layer); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

/// Mask* var of a mask handle, with Layer* var##Layer, the layer that holds it.
#define MASK_OR_REFUSE(proc, h, var)                                                        \
  ::kvhost::model::Layer* var##Layer = nullptr;                                             \
  ::kvhost::model::Mask* var = ::kvhost::model::LiveHandles().ResolveMask(h, &var##Layer); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

/// The entries var of a collection handle.
#define COLLECTION_OR_REFUSE(proc, h, var)                                                 \
  std::vector<KVGP_CollectionItem>* var = ::kvhost::model::LiveHandles().FindCollection(h); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

/// The resolved stream var (an optional ResolvedStream) of a stream handle.
#define STREAM_OR_REFUSE(proc, h, var)            \
  auto var = ::kvhost::model::ResolveStream(h); \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)
