/*
 * Writes small XML files into a temporary folder and checks the scene nodes that NodeTemplateCache
 * builds from them. The fixture's Build wraps a body in a root node and parses it afresh, while
 * GetTemplate keeps a node per path, CreateNode hands out a copy, and Spawn also moves the copy's
 * times to the spawn. Order within a file matters for elements such as apply and replace, whereas
 * dimension waits until the end. Faulty files are judged by the result and by the captured log, so
 * the wording of messages counts. Lines and outlines are built from points, without files.
 */
#include "gui/NodeTemplateCache.h"
#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "gui/GUIComponent.h"
#include "media/Font.h"
#include "media/SceneGraph.h"
#include "support/BmpFile.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Members are built in the order they are declared, and graph stores into folder, so folder has to
// come first. cache is a shared instance whose settings, such as the line width, hold until they
// are set again.
class Templates : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    NodeTemplateCache* cache { NodeTemplateCache::Instance() };

    std::string Write(const std::string& name, const std::string& content)
    {
        folder.WriteFile(name, content);
        return folder / name;
    }
    std::string NodeFile(const std::string& name, const std::string& body)
    {
        return Write(name, "<node>" + body + "</node>");
    }
    // Writes the same n.xml each time, so it relies on LoadFromFile reading the file again instead
    // of returning an earlier node for that path.
    IntrusivePtr<SceneNode> Build(const std::string& body)
    {
        return cache->LoadFromFile(NodeFile("n.xml", body), nullptr);
    }
};

TEST_F(Templates, NodeFileElements)
{
    struct Case {
        const char* body;
        std::function<void(SceneNode&)> check;
    };
    const Case cases[] = {
        { "<position><x>%0.5</x><hrel>1</hrel></position>",
            [](SceneNode& n) { EXPECT_FLOAT_EQ(n.GetPosition().x, 800); } },
        { "<rotation>1.5</rotation><scale>2</scale><layer>7</layer><material>3</material>",
            [](SceneNode& n) {
                EXPECT_FLOAT_EQ(n.GetRotation(), 1.5f);
                // A plain number fills both axes of a scale, while the next case names x alone and
                // leaves y at 1. Velocity differs: a plain 12 there becomes (12, 0, 0).
                EXPECT_EQ(n.GetScale(), Vector2(2, 2));
                EXPECT_EQ(n.GetLayer(), 7);
                EXPECT_EQ(n.GetBlendMode(), 3);
            } },
        { "<scale><x>3</x></scale>", [](SceneNode& n) { EXPECT_EQ(n.GetScale(), Vector2(3, 1)); } },
        { "<visible>false</visible><node><mesh width=\"4\" height=\"4\"/></node>",
            [](SceneNode& n) {
                EXPECT_FALSE(n.IsVisible());
                auto child = DynamicPtrCast<SceneNode>(n.GetChildren()->Nodes().front());
                EXPECT_TRUE(child->IsVisible()) << "only the node itself is hidden";
                EXPECT_FLOAT_EQ(child->GetGeometry().width, 4);
            } },
        { "<animation><enabled>false</enabled><frameend>3</frameend></animation>",
            [](SceneNode& n) {
                // The animation ends up enabled although the element says false, so this
                // combination with a last frame does not switch it off.
                EXPECT_TRUE(n.GetAnimation().enabled);
                EXPECT_EQ(n.GetAnimation().lastFrame, 3);
            } },
        { "<rotatetodirection/>", [](SceneNode& n) { EXPECT_TRUE(n.GetRotateToDirection()); } },
        { "<rotatetodirection>false</rotatetodirection>",
            [](SceneNode& n) { EXPECT_FALSE(n.GetRotateToDirection()); } },
        { "<rotatetodirection>TRUE</rotatetodirection>", [](SceneNode& n) { EXPECT_TRUE(n.GetRotateToDirection()); } },
        { "<rotatetodirection>Yes</rotatetodirection>", [](SceneNode& n) { EXPECT_TRUE(n.GetRotateToDirection()); } },
        { "<lifetime>1500</lifetime>", [](SceneNode& n) { EXPECT_EQ(n.GetExpiry(), 1500); } },
        { "<velocity>12</velocity><acceleration><y>3</y></acceleration>",
            [](SceneNode& n) {
                EXPECT_EQ(n.GetVelocity(), Vector3(12, 0, 0));
                EXPECT_EQ(n.GetFirstAcceleration(), Vector3(0, 3, 0));
            } },
        { "<roamtype>1</roamtype><roamvalue>0.5</roamvalue><vivid>1</vivid><smooth>off</smooth>",
            [](SceneNode& n) {
                EXPECT_EQ(n.GetRoamType(), PhysicalNode::kRoamWobbling);
                EXPECT_FLOAT_EQ(n.GetRoamValue(), 0.5f);
                EXPECT_TRUE(n.IsVivid());
                EXPECT_FALSE(n.IsSmooth());
            } },
        { "<node><layer>1</layer></node><timer>game</timer>",
            [](SceneNode& n) {
                // The timer element comes after the child in the file, so it has to reach children
                // that are already attached. The unknown name in the next case leaves the node on
                // the application's GetTimer().
                EXPECT_EQ(n.GetTimer(), Application::Instance()->GetGameTimer());
                EXPECT_EQ(n.GetChildren()->Nodes().front()->GetTimer(), Application::Instance()->GetGameTimer());
            } },
        { "<timer>other</timer>", [](SceneNode& n) { EXPECT_EQ(n.GetTimer(), Application::Instance()->GetTimer()); } },
        { "<noise><timebegin>10</timebegin><frequency>50</frequency><scale>0.2</scale></noise>",
            [](SceneNode& n) {
                ASSERT_NE(n.GetNoise(), nullptr);
                EXPECT_EQ(n.GetNoise()->begin, 10);
                EXPECT_EQ(n.GetNoise()->period, 50);
                EXPECT_EQ(n.GetNoise()->scaleAmplitude, Vector2(0.2f, 0.2f));
            } },
        { "<prototype><count>2</count></prototype><node><mesh width=\"2\" height=\"2\"/></node>",
            [](SceneNode& n) {
                // The prototype element stands before the child, so freezing and hiding must also
                // catch children that are added after it.
                EXPECT_TRUE(n.HasPrototype());
                auto child = DynamicPtrCast<SceneNode>(n.GetChildren()->Nodes().front());
                EXPECT_TRUE(child->IsFrozen());
                EXPECT_FALSE(child->IsVisible());
            } },
        { "<mesh width=\"8\" height=\"8\"/><dimension hsize=\"1\" vsize=\"2\" width=\"40\" height=\"20\">"
          "<lefttop><x>0</x></lefttop></dimension><position><x>99</x></position>",
            [](SceneNode& n) {
                // The lefttop x of 0 is an edge, not a centre: half of the final width 20 is added
                // to it, which gives position 10, equal to the anchor. The mesh keeps its height
                // of 8 while the 20 goes to displayHeight. The 99 written later in the file loses
                // to this result.
                EXPECT_FLOAT_EQ(n.GetGeometry().width, 20);
                EXPECT_FLOAT_EQ(n.GetGeometry().anchorX, 10);
                EXPECT_FLOAT_EQ(n.GetGeometry().height, 8);
                EXPECT_FLOAT_EQ(n.GetGeometry().displayHeight, 20);
                EXPECT_EQ(n.GetPosition(), Vector3(10, 0, 0)) << "applied after every other element";
            } },
        { "<position><y>50</y></position><trail><node><mesh width=\"2\" "
          "height=\"2\"/></node><length>30</length></trail>",
            [](SceneNode& n) {
                // The trail starts at (0, 50), the position read before it in the file. Its mesh
                // is written 2 high but ends up 1 high, and the length counts although it follows
                // the nested node.
                ASSERT_NE(n.GetTrail(), nullptr);
                EXPECT_FLOAT_EQ(n.GetTrailLength(), 30);
                EXPECT_NEAR(n.GetTrailOrigin().x, 0, 0.001f);
                EXPECT_FLOAT_EQ(n.GetTrailOrigin().y, 50);
                EXPECT_FLOAT_EQ(n.GetTrail()->GetGeometry().height, 1);
            } },
        { "<bogus>1</bogus><Position><x>5</x></Position>",
            [](SceneNode& n) { EXPECT_FLOAT_EQ(n.GetPosition().x, 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        IntrusivePtr<SceneNode> node = Build(c.body);
        ASSERT_NE(node, nullptr);
        c.check(*node);
    }
    // Checked once after the whole table, so none of the bodies may log anything. That includes
    // the last one, where an unknown element and a capitalised Position are skipped silently and x
    // stays 0.
    EXPECT_EQ(log->GetEntries().size(), 0u) << log->AllText();
}

TEST_F(Templates, InvalidKeyframeIsSkippedWithItsFileName)
{
    // An invalid keyframe costs itself alone: the node still loads and keeps the other one, and
    // the error carries the full path of the file.
    IntrusivePtr<SceneNode> node = Build("<keyframe><color>0xFF000000</color><time>0</time></keyframe>"
                                         "<keyframe><time>100</time><rotation>1</rotation></keyframe>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetKeyframeCount(), 1u);
    EXPECT_TRUE(log->ContainsAtLevel(
        "Error loading file \"" + folder / "n.xml" + "\" - keyframe parameters are invalid", LogLevelError.value));
}

TEST_F(Templates, ApplyReplaceAndChildNodes)
{
    std::string base = NodeFile("base.xml", "<noise><frequency>10</frequency></noise><layer>4</layer>");
    // The apply element runs base.xml on the node being built, which gives it layer 4 and a noise.
    // The empty noise element after it then works on that result.
    IntrusivePtr<SceneNode> applied = Build("<apply>" + base + "</apply><noise/>");
    EXPECT_EQ(applied->GetLayer(), 4);
    EXPECT_EQ(applied->GetNoise(), nullptr) << "an empty noise removes the applied one";

    std::string star = NodeFile("star.xml", "<mesh width=\"6\" height=\"6\"/><layer>2</layer>");
    // Layer 9 is set first and is lost with the node that replace discards, so the 2 from star.xml
    // counts.
    IntrusivePtr<SceneNode> replaced = Build("<layer>9</layer><replace>" + star + "</replace><rotation>2</rotation>");
    EXPECT_EQ(replaced->GetLayer(), 2) << "the copy is the result";
    EXPECT_FLOAT_EQ(replaced->GetRotation(), 2) << "later elements apply to the copy";

    // A child can be named by the path of a node file, by inline elements, or by nodename. The
    // third yields nothing here, and the parent still loads with the other two in file order.
    IntrusivePtr<SceneNode> parent
        = Build("<node>" + star + "</node><node><layer>5</layer></node><node nodename=\"none\"/>");
    ASSERT_EQ(parent->GetChildren()->Size(), 2u) << "an alias that cannot be had attaches nothing";
    auto first = DynamicPtrCast<SceneNode>(parent->GetChildren()->Nodes()[0]);
    auto second = DynamicPtrCast<SceneNode>(parent->GetChildren()->Nodes()[1]);
    EXPECT_EQ(first->GetLayer(), 2);
    EXPECT_EQ(second->GetLayer(), 5);
    EXPECT_NE(first.Get(), cache->GetTemplate(star).Get()) << "children are copies";
}

TEST_F(Templates, NestedNodesArePlacedAndColouredOnceBuilt)
{
    // Children come before the parent's own position and colour, so the build must place them afterwards.
    constexpr int kDepth = 40;
    // Each closing tag is followed by the position and mesh of the node around it. That gives 41
    // nodes: the innermost has neither, and the 40 above it, root included, receive theirs after
    // their child exists.
    std::string body;
    for (int i = 0; i < kDepth; ++i)
        body += "<node><layer>1</layer>";
    for (int i = 0; i < kDepth; ++i)
        body += "</node><position><x>2</x><y>1</y></position><mesh width=\"1\" height=\"1\" color=\"0xC0FFFFFF\"/>";
    IntrusivePtr<SceneNode> root = Build(body);
    ASSERT_TRUE(root);
    IntrusivePtr<SceneNode> node = root;
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_TRUE(node->HasChildren()) << level;
        node = DynamicPtrCast<SceneNode>(node->GetChildren()->Nodes()[0]);
    }
    // Every level above the innermost node is moved and faded.
    EXPECT_FLOAT_EQ(node->GetWorldPosition().x, 2.0f * kDepth);
    // Forty offsets of (2, 1) add up to (80, 40), and the innermost node adds none of its own. A
    // world position fixed when the child was attached would miss the offsets set later.
    EXPECT_FLOAT_EQ(node->GetWorldPosition().y, 1.0f * kDepth);
    IntrusivePtr<SceneNode> innermost = node;
    node = IntrusivePtr<SceneNode>(static_cast<SceneNode*>(innermost->GetParent()));
    EXPECT_EQ(node->GetEffectiveAlpha(0), 0) << "forty fades of 0xC0 leave nothing";
    node = DynamicPtrCast<SceneNode>(root->GetChildren()->Nodes()[0]);
    // In whole numbers this is 192 * 192 / 255 = 144, with the fraction cut off.
    EXPECT_EQ(node->GetEffectiveAlpha(0), 0xC0 * 0xC0 / 255);

    // Copied before the root moves. If the copy still hung on the original root, its innermost
    // node would read 100 + 39 * 2 = 178 instead of 80.
    IntrusivePtr<HierarchyNode> copy = root->CloneTree(false);
    root->SetPosition(100, 0, 0);
    HierarchyNode* deepest = copy.Get();
    while (deepest->HasChildren())
        deepest = deepest->GetChildren()->Nodes()[0].Get();
    EXPECT_FLOAT_EQ(static_cast<SceneNode*>(deepest)->GetWorldPosition().x, 2.0f * kDepth);
}

TEST_F(Templates, FilesThatIncludeThemselvesAreRefused)
{
    // The path is worked out before the file exists because the file names itself. Refusing the
    // inner apply does not stop the outer load, so layer 3 survives.
    std::string self = folder / "self.xml";
    NodeFile("self.xml", "<layer>3</layer><apply>" + self + "</apply>");
    IntrusivePtr<SceneNode> node = cache->GetTemplate(self);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetLayer(), 3);
    EXPECT_TRUE(
        log->ContainsAtLevel("Error loading file \"" + self + "\" - the file includes itself", LogLevelError.value));

    // A longer cycle: a loads b as a child, and b asks to be replaced by a, which is still being
    // loaded. The error names a, and b carries on without the replacement as the one child.
    std::string a = folder / "a.xml";
    std::string b = folder / "b.xml";
    NodeFile("a.xml", "<node>" + b + "</node>");
    NodeFile("b.xml", "<replace>" + a + "</replace><layer>1</layer>");
    log->Clear();
    IntrusivePtr<SceneNode> outer = cache->GetTemplate(a);
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(log->Contains("Error loading file \"" + a + "\" - the file includes itself"));
    EXPECT_EQ(outer->GetChildren()->Size(), 1u);
}

TEST_F(Templates, NumbersOutOfRangeAreBounded)
{
    struct Case {
        const char* body;
        std::function<void(SceneNode&)> check;
    };
    const float limit = SpriteGeometry::kMaxExtent;
    const Case cases[] = {
        { "<mesh width=\"1e10\" height=\"-1e10\" textureoffsetx=\"1e12\" anchory=\"nan\"/>",
            [limit](SceneNode& n) {
                // Extents are held to kMaxExtent with their sign kept: 1e10 becomes limit and
                // -1e10 becomes -limit. nan compares false with both bounds, so it needs a rule of
                // its own and turns into 0.
                EXPECT_FLOAT_EQ(n.GetGeometry().width, limit);
                EXPECT_FLOAT_EQ(n.GetGeometry().height, -limit);
                EXPECT_FLOAT_EQ(n.GetGeometry().textureX, limit);
                EXPECT_FLOAT_EQ(n.GetGeometry().anchorY, 0);
            } },
        { "<mesh width=\"8\" height=\"8\"/><animation><enabled>1</enabled><framebegin>-5</framebegin>"
          "<frameend>2147483647</frameend><currentframe>2147483647</currentframe></animation>",
            [](SceneNode& n) {
                // Frames stay between 0 and kMaxFrame: -5 is raised to 0, and 2147483647 is held
                // to the upper bound.
                EXPECT_EQ(n.GetAnimation().firstFrame, 0);
                EXPECT_EQ(n.GetAnimation().lastFrame, SpriteAnimation::kMaxFrame);
                EXPECT_EQ(n.GetAnimation().currentFrame, SpriteAnimation::kMaxFrame);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        IntrusivePtr<SceneNode> node = Build(c.body);
        ASSERT_NE(node, nullptr);
        c.check(*node);
    }
}

TEST_F(Templates, NestingBeyondTheLimitIsRefused)
{
    // depth includes the root that NodeFile adds, so the loops write depth - 1 inner nodes:
    // nested(3) puts two inside the root.
    auto nested = [](int depth) {
        std::string body;
        for (int i = 1; i < depth; ++i)
            body += "<node>";
        body += "<layer>1</layer>";
        for (int i = 1; i < depth; ++i)
            body += "</node>";
        return body;
    };
    IntrusivePtr<SceneNode> deepest = Build(nested(NodeTemplateCache::kMaxNodeDepth));
    ASSERT_NE(deepest, nullptr);
    EXPECT_FALSE(log->Contains("nested deeper"));

    // Nodes past the limit are left out with an error, and the tree above them is still returned,
    // so 10000 levels must not fail the load.
    IntrusivePtr<SceneNode> tooDeep = cache->LoadFromFile(NodeFile("deep.xml", nested(10000)), nullptr);
    ASSERT_NE(tooDeep, nullptr);
    EXPECT_TRUE(log->ContainsAtLevel(
        "nodes nested deeper than " + std::to_string(NodeTemplateCache::kMaxNodeDepth), LogLevelError.value));
    // Counts steps from parent to child, one fewer than the nodes on the path, hence the limit
    // less 1. The children pointer is tested because the last node may have none.
    size_t depth = 0;
    for (HierarchyNode* node = tooDeep.Get(); node->GetChildren() && node->GetChildren()->Size() > 0;
         node = node->GetChildren()->Nodes().front().Get())
        ++depth;
    EXPECT_EQ(depth, static_cast<size_t>(NodeTemplateCache::kMaxNodeDepth - 1));
}

TEST_F(Templates, TexturedNodeWithoutMeshShowsTheWholeImage)
{
    WriteBmpFile(folder / "image.bmp", 16, 8, 0x336699);
    // Without a mesh the node takes the size of the 16 by 8 image and puts its anchor in the
    // middle, at 8 and 4. With a mesh, as in the second node, the mesh size of 4 stands.
    IntrusivePtr<SceneNode> node = Build("<texture>" + folder / "image.bmp" + "</texture>");
    const SpriteGeometry& g = node->GetGeometry();
    EXPECT_FLOAT_EQ(g.width, 16);
    EXPECT_FLOAT_EQ(g.height, 8);
    EXPECT_FLOAT_EQ(g.anchorX, 8);
    EXPECT_FLOAT_EQ(g.anchorY, 4);
    ASSERT_NE(node->GetSprite(), nullptr);
    EXPECT_NE(node->GetSprite()->GetTexture(), 0u);

    IntrusivePtr<SceneNode> meshed
        = Build("<texture>" + folder / "image.bmp" + "</texture><mesh width=\"4\" height=\"2\"/>");
    EXPECT_FLOAT_EQ(meshed->GetGeometry().width, 4);
}

TEST_F(Templates, TemplatesAndDocumentsAreKeptByPath)
{
    std::string lower = NodeFile("t.xml", "<layer>1</layer>");
    std::string upper = NodeFile("T.xml", "<layer>2</layer>");
    // Templates are kept under the path exactly as written, unlike the documents below.
    EXPECT_EQ(cache->GetTemplate(lower), cache->GetTemplate(lower));
    EXPECT_EQ(cache->GetTemplate(upper)->GetLayer(), 2) << "paths that differ in case are two templates";
    EXPECT_EQ(cache->GetTemplateCount(), 2u);

    std::string doc = Write("Doc.xml", "<icons><a/></icons>");
    IntrusivePtr<XMLElement> first = cache->LoadXml(doc, false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log->ContainsAtLevel("* xml loaded: " + doc, LogLevelInfo.value));
    // The file was written as Doc.xml, so this spelling finds the document through the cache and
    // not through a file of that name.
    EXPECT_EQ(cache->LoadXml(folder / "doc.xml", false), first) << "one document per lower-cased path";
    EXPECT_NE(cache->LoadXml(doc, true), first) << "reload parses again";
}

TEST_F(Templates, DamagedFilesAreNamedInTheirErrors)
{
    struct Case {
        const char* file;
        std::function<void(const std::string&)> read;
    };
    // Four readers meet the same damage, text cut off inside a closing tag, and each has to name
    // the path it was given.
    const Case cases[] = {
        { "document.xml", [this](const std::string& path) { cache->LoadXml(path, false); } },
        { "node.xml", [this](const std::string& path) { cache->LoadFromFile(path, nullptr); } },
        { "font.xml", [](const std::string& path) { Font font(path); } },
        { "layout.xml",
            [](const std::string& path) {
                std::string rootName;
                ReadLayoutDocument(path, rootName);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = Write(c.file, "<node><layer>1</la");
        log->Clear();
        c.read(path);
        EXPECT_TRUE(log->ContainsAtLevel("Failed parsing \"" + MakeResourcePath(path) + "\": ", LogLevelError.value))
            << log->AllText();
        EXPECT_FALSE(log->Contains("\"\"")) << log->AllText();
    }
}

TEST_F(Templates, Failures)
{
    std::string missing = folder / "missing.xml";
    EXPECT_EQ(cache->LoadXml(missing, false), nullptr);
    EXPECT_TRUE(log->ContainsAtLevel("Unable to load data from file " + missing, LogLevelError.value));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to load XML data from file " + missing, LogLevelError.value));
    EXPECT_EQ(cache->LoadXml(Write("empty.xml", ""), false), nullptr);
    EXPECT_TRUE(log->Contains(folder / "empty.xml" + ": root tag not found"));

    // The root name must match node exactly: a longer name and a different letter case are both
    // refused.
    for (const char* root : { "nodes", "Node" }) {
        std::string path = Write(std::string(root) + ".xml", "<" + std::string(root) + "/>");
        EXPECT_EQ(cache->CreateNode(path), nullptr);
        EXPECT_TRUE(log->Contains("Error loading file \"" + path + "\" - root item must be <node>")) << root;
    }

    log->Clear();
    EXPECT_EQ(cache->Spawn(missing, 0), nullptr);
    EXPECT_TRUE(log->Contains("Unable to load file \"" + MakeResourcePath(missing) + "\""));
    EXPECT_TRUE(log->Contains("Failed to load node from \"" + MakeResourcePath(missing) + "\"!"));
    // Cleared so that the next entry has to come from a second attempt. If the failure were
    // remembered, the file written a few steps later would go unnoticed.
    log->Clear();
    EXPECT_EQ(cache->GetTemplate(missing), nullptr);
    EXPECT_TRUE(log->Contains("Failed to load node from")) << "a failed load is tried again";
    NodeFile("missing.xml", "");
    EXPECT_NE(cache->GetTemplate(missing), nullptr);
}

TEST_F(Templates, SpawnedCopiesCountFromTheSpawn)
{
    std::string path
        = NodeFile("spark.xml", "<lifetime>500</lifetime><keyframe><time>100</time><rotation>1</rotation></keyframe>");
    EXPECT_EQ(cache->CreateNode(path)->GetExpiry(), 500) << "a bare copy keeps the template's times";
    IntrusivePtr<SceneNode> spark = cache->Spawn(path, 0);
    // A spawn time of 0 stands for the current time. Keyframes move along with the expiry, so the
    // one at 100 is found at Now() + 100. Both checks need the clock to stand still after the
    // spawn.
    EXPECT_EQ(spark->GetExpiry(), clock.Now() + 500);
    EXPECT_NE(spark->FindKeyframe(clock.Now() + 100), nullptr);
    // A time other than 0 is itself the base: 7000 + 500 = 7500.
    EXPECT_EQ(cache->Spawn(path, 7000)->GetExpiry(), 7500);
    EXPECT_EQ(cache->GetTemplate(path)->GetExpiry(), 500) << "the template is never shifted";

    std::string spawner
        = NodeFile("spawner.xml", "<lifetime>500</lifetime><prototype/><node><lifetime>200</lifetime></node>");
    // A node with a prototype keeps the plain 500 from its file; shifting would have given Now() +
    // 500.
    IntrusivePtr<SceneNode> copy = cache->Spawn(spawner, 0);
    EXPECT_TRUE(copy->HasPrototype());
    EXPECT_EQ(copy->GetExpiry(), 500) << "spawners are not shifted";
}

TEST_F(Templates, LinesAndOutlines)
{
    cache->SetLineWidth(2);
    // The line is a single quad: sides of 30 and 40 give the length 50, the line width 2 becomes
    // the height, and the midpoint (15, 20) is the position.
    IntrusivePtr<SceneNode> line = cache->CreateLine(Vector3(0, 0, 0), Vector3(30, 40, 0), 0xFF00FF00);
    EXPECT_FLOAT_EQ(line->GetGeometry().width, 50);
    EXPECT_FLOAT_EQ(line->GetGeometry().height, 2);
    EXPECT_TRUE(line->GetGeometry().ignoreScaleY);
    EXPECT_EQ(line->GetGeometry().colors[3], 0xFF00FF00u);
    EXPECT_EQ(line->GetPosition(), Vector3(15, 20, 0));

    std::vector<Vector2> points { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    EXPECT_EQ(cache->CreatePolyline(points, 0xFFFFFFFF, false)->GetChildren()->Size(), 4u) << "two lines, two joints";
    cache->SetPolylineJoints(false);
    // Passing true closes the outline with a third line from (10, 10) back to (0, 0), and with
    // joints off three children remain.
    EXPECT_EQ(cache->CreatePolyline(points, 0xFFFFFFFF, true)->GetChildren()->Size(), 3u);
    cache->SetLineWidth(1);

    auto centres = [](const IntrusivePtr<SceneNode>& outline) {
        std::vector<Vector3> result;
        for (const IntrusivePtr<HierarchyNode>& segment : outline->GetChildren()->Nodes())
            result.push_back(DynamicPtrCast<SceneNode>(segment)->GetPosition());
        return result;
    };
    // The edges come in the order y = 0, x = 10, y = 20, x = 0. Their z of 1 lies midway between
    // the corners' 0 and 2.
    std::vector<Vector3> expected { { 5, 0, 1 }, { 10, 10, 1 }, { 5, 20, 1 }, { 0, 10, 1 } };
    EXPECT_EQ(centres(cache->CreateRectangleOutline(Vector3(0, 0, 0), Vector3(10, 20, 2), 0xFFFFFFFF)), expected);
    // These corners have x and z exchanged yet give the same edges in the same order, so the lower
    // and higher values are sorted out per axis.
    EXPECT_EQ(centres(cache->CreateRectangleOutline(Vector3(10, 0, 2), Vector3(0, 20, 0), 0xFFFFFFFF)), expected);
    EXPECT_EQ(cache->CreateRectangleOutline(Vector2(4, 4), Vector2(0, 0), 0xFFFFFFFF)->GetChildren()->Size(), 4u);
}

}
