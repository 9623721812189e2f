// Forward declarations of the report's add-in objects.
#pragma once
