#pragma once
// Makes a new, empty shape of the class of a shape type: no points, the
// type's default pen and the class's label sets. The measurement manager
// uses it when drawing starts and the layer reader when it rebuilds shapes.
#include <memory>

#include "measure/shape.h"

class ZxShapeFactory {
  public:
    // The shape for the types 0 to 26; null for any other value.
    static std::unique_ptr<ZxShape> createShape(eShapeType type);
};
