/*
 * Defining the destructors here, out of line, makes this file the one that emits both exported
 * virtual tables; copies have no data to carry.
 */
#include "Plugin/SessionClasses.h"

RQSession::RQSession() = default;
RQSession::RQSession(const RQSession&) {}
RQSession& RQSession::operator=(const RQSession&) { return *this; }
RQSession::~RQSession() = default;

RenderZQSession::RenderZQSession() = default;
RenderZQSession::RenderZQSession(const RenderZQSession&) {}
RenderZQSession& RenderZQSession::operator=(const RenderZQSession&) { return *this; }
RenderZQSession::~RenderZQSession() = default;
