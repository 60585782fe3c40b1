// Item data of a tree node that holds one value, such as the (domain id,
// topic name, type name) entry of a topic node.
#pragma once

#include <wx/treebase.h>

#include <utility>

template <class T>
class TreeNodeData : public wxTreeItemData {
public:
  explicit TreeNodeData(T value) : m_value(std::move(value)) {}
  ~TreeNodeData() override = default;

  T m_value;
};
