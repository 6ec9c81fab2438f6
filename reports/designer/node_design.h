#pragma once

#include <QString>

#include <initializer_list>
#include <memory>

class CDlgFile;

// A model node's stored design as the designers read it: one request for
// "select NodeType,ShowObject from model where id=%d" with long binary
// columns. True when the request succeeded: the node's type and its design
// text (Base64, possibly empty) come back, -1 and empty for a node without a
// row. False when the node could not be read.
bool ReadNodeDesign(int nodeId, int *nodeType, QString *showObject);

// The decoded design-record tree of the node when its type is one of `types`
// and its design text is not empty and decodes; null otherwise.
std::unique_ptr<CDlgFile> StoredNodeDesign(int nodeId, std::initializer_list<int> types);
