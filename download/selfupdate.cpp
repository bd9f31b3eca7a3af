#include "download/resource.h"

void Resource::prepareSelfUpdate()
{
}
