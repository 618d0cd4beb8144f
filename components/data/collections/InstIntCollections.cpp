/*
 * Registers the integer collections with the component factory, each with a creator made from its
 * class; the behaviour itself comes from the shared templates and IntElement.
 */
#include "components/data/collections/InstIntCollections.h"

#include "model/ComponentFactory.h"

REGISTER_COMPONENT_CLASS(CInstIntArray, CreateComponentOf<CInstIntArray>);
REGISTER_COMPONENT_CLASS(CInstIntArrayFixedSize, CreateComponentOf<CInstIntArrayFixedSize>);
REGISTER_COMPONENT_CLASS(CInstIntArrayHistory, CreateComponentOf<CInstIntArrayHistory>);
REGISTER_COMPONENT_CLASS(CInstIntGetAt, CreateComponentOf<CInstIntGetAt>);
REGISTER_COMPONENT_CLASS(CInstIntQueue, CreateComponentOf<CInstIntQueue>);
REGISTER_COMPONENT_CLASS(CInstIntStack, CreateComponentOf<CInstIntStack>);
