#pragma once

// The process's template cache and built-in snippets as the source that
// stream components and connectors take their code from.

class IStreamCodeTemplates;

IStreamCodeTemplates& GetTemplateCacheSource();
