#include "content/CarBody.h"

#include "content/BodyBuilder.h"
#include "host/Host.h"
#include "host/Log.h"
#include "host/Node.h"

namespace content {

void CarBody::Awake() {
    for (const std::string& problem : BodyParamsProblems(ResolveBodyParams(Params)))
        GetLog().Error("[{0}] CarBody.Params.{1}", GetNode().Name(), problem);
    model_ = GetHost().Statics<BodyCache>().Get(Params);
    if (GetNode().Find("BuiltBody")) return;
    InstantiateBody(GetHost(), *model_, GetNode());
}

}  // namespace content
