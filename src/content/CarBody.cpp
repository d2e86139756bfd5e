/*
 * Gives a waking node its body: the model comes from a cache held by the host, its nodes are
 * dressed or created, and only then are layers set and the car fitted.
 */
#include "content/CarBody.h"

#include "content/BodyBuilder.h"
#include "content/BodyFit.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"

namespace content {

namespace {

void SetLayerBelow(host::Node& node, int layer) {
    node.SetLayer(layer);
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        SetLayerBelow(node.GetChild(i), layer);
}

}  // namespace

void CarBody::Awake() {
    // Problems are logged one by one but do not stop the build, which goes on with the same
    // Params.
    for (const std::string& problem : BodyParamsProblems(ResolveBodyParams(Params)))
        GetLog().Error("[{0}] CarBody.Params.{1}", GetNode().Name(), problem);
    model_ = GetHost().Statics<BodyCache>().Get(Params);
    if (host::Node* built = GetNode().Find("BuiltBody"))
        DressBody(*model_, *built);
    else
        InstantiateBody(GetHost(), *model_, GetNode());
    // The body collides, and is seen by rays, on its car's layer.
    if (host::Node* built = GetNode().Find("BuiltBody")) SetLayerBelow(*built, GetNode().Layer());
    FitCarToBody(GetHost(), *model_, GetNode());
}

}  // namespace content
