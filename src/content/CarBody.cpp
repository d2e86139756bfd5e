#include "content/CarBody.h"

#include "content/BodyBuilder.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"

namespace content {

void CarBody::Awake() {
    for (const std::string& problem : BodyParamsProblems(ResolveBodyParams(Params)))
        GetLog().Error("[{0}] CarBody.Params.{1}", GetNode().Name(), problem);
    model_ = GetHost().Statics<BodyCache>().Get(Params);
    if (GetNode().Find("BuiltBody")) return;
    InstantiateBody(GetHost(), *model_, GetNode());
}

}  // namespace content
