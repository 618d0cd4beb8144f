/*
 * Registers the float collections with the component factory, each with a creator made from its
 * class; the behaviour itself comes from the shared templates and FloatElement.
 */
#include "components/data/collections/InstFloatCollections.h"

#include "model/ComponentFactory.h"

REGISTER_COMPONENT_CLASS(CInstFloatArray, CreateComponentOf<CInstFloatArray>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayFixedSize, CreateComponentOf<CInstFloatArrayFixedSize>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayHistory, CreateComponentOf<CInstFloatArrayHistory>);
REGISTER_COMPONENT_CLASS(CInstFloatGetAt, CreateComponentOf<CInstFloatGetAt>);
REGISTER_COMPONENT_CLASS(CInstFloatQueue, CreateComponentOf<CInstFloatQueue>);
REGISTER_COMPONENT_CLASS(CInstFloatStack, CreateComponentOf<CInstFloatStack>);
