#pragma once
// Makes a new, empty shape of the class of a shape type: no points, the
// type's default pen and the class's label sets. The measurement manager
// uses it when drawing starts and the layer reader when it rebuilds shapes.
#include <memory>

#include "measure/shapes/shape.h"

class ZxShapeFactory {
  public:
    // The shape for the types 0 to 26; null for any other value.
    static std::unique_ptr<ZxShape> createShape(eShapeType type);
};

// The copy of a shape that its class's copy constructor makes; null for a
// type outside the shape types. The caller owns it.
ZxShape* copyShape(const ZxShape& shape);
