#include "content/CarBody.h"

#include "content/BodyBuilder.h"
#include "content/BodyRig.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"

namespace content {

void CarBody::Awake() {
    for (const std::string& problem : BodyParamsProblems(ResolveBodyParams(Params)))
        GetLog().Error("[{0}] CarBody.Params.{1}", GetNode().Name(), problem);
    model_ = GetHost().Statics<BodyCache>().Get(Params);
    if (host::Node* built = GetNode().Find("BuiltBody"))
        DressBody(*model_, *built);
    else
        InstantiateBody(GetHost(), *model_, GetNode());
    FitCarToBody(GetHost(), *model_, GetNode());
}

}  // namespace content
