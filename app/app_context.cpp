#include "app_context.h"

std::shared_ptr<const AppContext> AppContext::production()
{
    return std::make_shared<const AppContext>();
}
