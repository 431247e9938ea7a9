#pragma once

namespace ZemkoLib {

// A pooled component. Whoever gives an object back to the pool calls ResetValue() first: it brings
// the component back to the state of a fresh copy of its template (data cleared, work stopped).
// The pool itself never calls it.
class IRecyclableGameObject {
 public:
  virtual ~IRecyclableGameObject() = default;
  virtual void ResetValue() = 0;
};

// The name some callers use for the same interface.
using IRecyclableObject = IRecyclableGameObject;

}  // namespace ZemkoLib
